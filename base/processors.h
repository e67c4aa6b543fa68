#pragma once
// How many threads a job spread over the machine may use.

// The processors this process may run on (fewer than the machine's under
// taskset or a container's CPU set); at least 1.
unsigned UsableProcessors();
