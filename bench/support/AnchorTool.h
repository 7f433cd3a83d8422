#pragma once
// Running the tools the benchmarks measure Lumarch against.

#include <string>
#include <vector>

// Runs args[0] (found on PATH, no shell) with args as its arguments, its standard output written
// to the file strStdout (created or truncated; "/dev/null" to drop it) and its warnings dropped.
// Returns its exit status, or -1 when it could not start or did not exit normally.
int RunAnchorTool(const std::vector<std::string>& args, const std::string& strStdout);
