#pragma once
// The one place that asks the platform about the terminal, the locale and the processors.

// True when the standard error stream is a terminal.
bool Stderr_Is_Terminal();

// Standard output takes bytes as they are (no line-end translation where the platform
// would make one).
void Stdout_Binary();

// True when the user's locale writes text in Windows-1251 (a ru_RU.CP1251 locale, or
// the Windows code page 1251); otherwise its text is taken to be UTF-8.
bool Locale_Uses_Cp1251();

// The processors the program may run on (its affinity where the platform has one), at
// least 1.
int Usable_Processors();
