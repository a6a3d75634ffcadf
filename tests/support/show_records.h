#pragma once

// Every record of the show as a fresh process has it before the program's
// front runs: default options, the built-in talk, ShowState, what the service
// manager was told, the hold table and cue list as start-up creates them, the
// show and console monitors, the frame-rate counter, no tiles and the finale
// not begun, no remote control. Touches no device. For a process that runs the show more than
// once: the behaviour tests call it before each.
void resetShowForTest();
