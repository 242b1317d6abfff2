#include "game/HTTPManager.h"

#include "core/Configuration.h"

HTTPManager::HTTPManager() : defaultTimeoutMs(Configuration::GetInt("HTTP.DefaultTimeoutMS", kDefaultTimeoutMs)) {}
