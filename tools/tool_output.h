#pragma once
// The end of a tool's run, shared by zelmora-lookup and zelmora-idxgen.

// Output that did not reach its file fails the run, whatever it was: says so
// on stderr as `program` and gives `failedStatus`. A run that ended with
// `failedStatus` has said why already and keeps its status.
int ExitAfterOutput(const char* program, int status, int failedStatus);
