{
  "maxParticles": 20, "particleLifespan": 1.0, "particleLifespanVariance": 0,
  "duration": -1, "emitterType": 0,
  "speed": 0, "speedVariance": 0, "angle": 270, "angleVariance": 0,
  "gravityx": 0, "gravityy": 0,
  "startParticleSize": 10, "finishParticleSize": 30,
  "startColorRed": 1, "startColorGreen": 0, "startColorBlue": 0, "startColorAlpha": 1,
  "finishColorRed": 0, "finishColorGreen": 0, "finishColorBlue": 1, "finishColorAlpha": 1,
  "absolutePosition": false
}
