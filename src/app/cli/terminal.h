#pragma once
// The one place that asks the platform about the terminal.

// True when the standard error stream is a terminal.
bool Stderr_Is_Terminal();

// Standard output takes bytes as they are (no line-end translation where the platform
// would make one).
void Stdout_Binary();
