// What --dump-state tells of the game: its sections, registered with fw::StateDump. They read the game's state
// and change nothing; the app registers them before the scenes (a test that reads a dump does the same).
#pragma once

namespace dump {

// Every section of the game: the run, the bird, the launcher and its projectile, the end panel, the course, the
// background, the screens, the saved copy, the sounds, then the ghost and challenges. Once is enough.
void RegisterSections();
// The ghost flown against and what was said of challenges (part of RegisterSections).
void RegisterCourseSections();

}  // namespace dump
