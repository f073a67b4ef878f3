// The demo-game fixture of the game tests, built into this test program too: order intake runs on the demo scenario.
#include "game/game_fixture.cpp"
