// The program's version, as the about box and `mapweave --version` say it.
#ifndef PLATFORM_VERSION_H
#define PLATFORM_VERSION_H

constexpr const char* PROGRAM_VERSION = "0.82 Beta";

#endif
