#pragma once
// The game's numeric settings, each read from the configuration with the range it needs. A value
// outside that range, and any value that is not a finite number, is refused: a warning names the
// key, the value and the default used instead, and the caller gets the default. (A warning, not an
// error: a refused setting must not stop a game that is already starting.) A missing key is the
// configuration's own miss and yields the default too.

#include <string>

class GameSettings
{
public:
    // Any finite number.
    static float Number(const std::string& key, float defaultValue);
    // Greater than 0: durations, speeds and sizes something is divided by or must advance by.
    static float Positive(const std::string& key, float defaultValue);
    // 0 or more.
    static float NonNegative(const std::string& key, float defaultValue);
    // From 0 up to, not including, 1: a share taken off something that must stay above 0.
    static float ShareBelowOne(const std::string& key, float defaultValue);
    // A whole number greater than 0.
    static int PositiveInt(const std::string& key, int defaultValue);

    // The text of a refusal: "<key>" must be <rule> (it is <value>); using <default>.
    static std::string RefusalText(const std::string& key, const char* rule, double value, double defaultValue);

private:
    static float Checked(const std::string& key, float defaultValue, bool accepted, const char* rule, float value);
};
