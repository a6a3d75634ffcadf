#pragma once

// The effect files every talk uses, relative to the talk's folder ("\" as
// separator). The movies and music tracks are the talk's (talk/talk.h).
constexpr const char* closingSoundFile = "GFX\\ende.ogg";
constexpr const char* explosionSoundFile = "GFX\\explode.ogg";
constexpr const char* startSoundFile = "GFX\\start.wav";
