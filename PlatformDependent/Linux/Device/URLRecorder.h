#pragma once
// Where the player's requests to open a URL end up: the text comes from scripts, so it is only recorded
// for tests and the log, never handed to a program. Main thread only.

#include <string>
#include <vector>

void RecordOpenedURL(const std::string& url);
// Every recorded URL, oldest first.
const std::vector<std::string>& GetRecordedURLs();
void ClearRecordedURLs();
