#pragma once

// Shared set-up for fuzz targets: a private HOME and one JUCE initialiser for the
// whole run (libFuzzer and the plain driver both call LLVMFuzzerInitialize once).

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tessaline::fuzz
{
inline void initialiseEnvironment()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    std::string pattern = "/tmp/tessaline-fuzz-XXXXXX";
    if (mkdtemp (pattern.data()) != nullptr)
    {
        setenv ("HOME", pattern.c_str(), 1);
        setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    }

    // Lives for the whole process; fuzzers exit without unwinding.
    static juce::ScopedJuceInitialiser_GUI* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    (void) juceInitialiser;
}

/** Stops the run on a broken property, naming it; the input is the fuzzer's to report. */
inline void check (bool condition, const char* property)
{
    if (! condition)
    {
        std::fprintf (stderr, "property broken: %s\n", property);
        __builtin_trap();
    }
}
} // namespace tessaline::fuzz

#define CHECK(condition) tessaline::fuzz::check ((condition), #condition)
