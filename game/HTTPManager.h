#pragma once
// The high-score client's HTTP settings: the time-out every request of the game uses. The
// application creates it at start-up and deletes it at teardown; everyone reaches it through the
// application.

class HTTPManager
{
public:
    static constexpr int kDefaultTimeoutMs = 2000;

    // Reads "HTTP.DefaultTimeoutMS" (milliseconds, default 2000).
    HTTPManager();
    ~HTTPManager() = default;

    HTTPManager(const HTTPManager&) = delete;
    HTTPManager& operator=(const HTTPManager&) = delete;

    int GetDefaultTimeoutMs() const { return defaultTimeoutMs; }

private:
    int defaultTimeoutMs = kDefaultTimeoutMs;
};
