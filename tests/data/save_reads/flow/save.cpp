// The storage may hold the record, not read its fields raw.
double Save::get_coins() const {
  const auto& c = savedata["coins"];
  return c.value("earned", 0.0) - c["spent"].get<double>();
}
