#pragma once
// The game run inside the test process, the way its executable runs it (the game's Config and Data
// copied into a folder of the run's own, with extra configuration lines), with the clock stopped:
// the round is started through the name prompt, then at each requested time of day the frame the
// player sees is read back from the main camera's colour target, converted the way the copy to the
// back buffer converts it. Reading the device instead of the screen makes the frames independent
// of whatever else the desktop shows.

#include <cstdint>
#include <string>
#include <vector>

// A frame as the window shows it: blue, green, red, alpha bytes of the back buffer's encoding.
struct SkyFrame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;   // rows top to bottom

    // Brightness (largest channel, 0..1) of every texel in the rectangle given as fractions of the frame.
    std::vector<double> Brightness(double left, double top, double right, double bottom) const;
    // Mean of a channel (0 blue, 1 green, 2 red) over the rectangle given as fractions of the frame.
    double Mean(int channel, double left, double top, double right, double bottom) const;
};

struct SkyTime
{
    int hour = 0;
    int minute = 0;
    // Turns the player (heading) and its head (pitch) so that the sun stands in the middle of the view.
    bool faceSun = false;
};

struct SkyRun
{
    std::vector<SkyFrame> frames;   // one per requested time, in order; fewer when the run failed
    bool playing = false;           // the round reached the playing state
    std::string log;                // the console log of the run
    std::string errors;             // the error log of the run (every logged error and warning)
    std::string failure;            // why the run ended early, empty otherwise
};

// Once per process (the application exists once): starts the game in the folder "games/<name>" of
// the test working directory with the clock stopped at the first time, the mouse look off and the
// extra lines, no enemies and a meter that never ends the round; enters a name, and once the round
// plays shows every time in turn.
SkyRun RunGameSky(const std::string& name, const std::vector<SkyTime>& times,
                  const std::vector<std::string>& extraConfig);
