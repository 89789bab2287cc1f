// One benchmark program for the engine, the hosted plug-ins and the editor.
#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "TemporaryHome.h"

int main (int argc, char** argv)
{
    // The processor reads and writes its data folder on construction; keep that away
    // from the real user's files.
    quenmara::test::TemporaryHome home;

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
