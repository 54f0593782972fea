#pragma once
// Turns a JSON description (schema in README.md) into a SerializedFileDescription. Every error is logged
// with the JSON path of the offending value; the description is only valid after a true result.

#include <string>

struct SerializedFileDescription;

bool ParseSerializedFileDescription(const std::string& text, SerializedFileDescription& description);
