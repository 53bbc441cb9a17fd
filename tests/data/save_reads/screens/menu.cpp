// A menu reading a field past the schema: savedata in a comment is fine.
void MainMenu::free_coins() {
  auto& sd = game_.save.savedata;
  if (sd.value("free_coins_day", -1L) == today) return;
  say("savedata");
  if (mr::free_coins_taken(game_.save.record(), today)) return;
}
