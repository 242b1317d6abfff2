/*
 * Reads one setting as a float or int, tests it against a single rule, and returns it or logs a
 * warning built by RefusalText and falls back to the default. Every float reader goes through
 * Checked, which also demands a finite value. PositiveInt does its own test.
 */
#include "game/GameSettings.h"

#include "core/Configuration.h"
#include "core/Debug.h"

#include <cmath>
#include <cstdio>

std::string GameSettings::RefusalText(const std::string& key, const char* rule, double value, double defaultValue)
{
    char text[160];
    // Example: key "Enemy.Speed", value −2, default 3 gives "Enemy.Speed" must be greater than 0
    // (it is −2); using 3. The buffer bounds only the text after the key, at 159 characters.
    std::snprintf(text, sizeof(text), " must be %s (it is %g); using %g.", rule, value, defaultValue);
    return "\"" + key + "\"" + text;
}

float GameSettings::Checked(const std::string& key, float defaultValue, bool accepted, const char* rule, float value)
{
    // A NaN fails every comparison, so each rule below refuses it; infinities are no setting either.
    if (accepted && std::isfinite(value))
        return value;
    Debug::LogError(RefusalText(key, rule, value, defaultValue), LogLevel::Warning);
    return defaultValue;
}

float GameSettings::Number(const std::string& key, float defaultValue)
{
    const float value = Configuration::GetFloat(key, defaultValue);
    // value == value is false only for NaN, so here Checked refuses just NaN and infinities.
    return Checked(key, defaultValue, value == value, "a number", value);
}

float GameSettings::Positive(const std::string& key, float defaultValue)
{
    const float value = Configuration::GetFloat(key, defaultValue);
    return Checked(key, defaultValue, value > 0.0f, "greater than 0", value);
}

float GameSettings::NonNegative(const std::string& key, float defaultValue)
{
    const float value = Configuration::GetFloat(key, defaultValue);
    return Checked(key, defaultValue, value >= 0.0f, "0 or more", value);
}

float GameSettings::ShareBelowOne(const std::string& key, float defaultValue)
{
    const float value = Configuration::GetFloat(key, defaultValue);
    // The upper bound is strict: 0.99 is kept, 1.0 is refused.
    return Checked(key, defaultValue, value >= 0.0f && value < 1.0f, "at least 0 and below 1", value);
}

int GameSettings::PositiveInt(const std::string& key, int defaultValue)
{
    const int value = Configuration::GetInt(key, defaultValue);
    // An int is always finite, so the range test is the only check.
    if (value > 0)
        return value;
    Debug::LogError(RefusalText(key, "greater than 0", value, defaultValue), LogLevel::Warning);
    return defaultValue;
}
