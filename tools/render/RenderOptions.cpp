#include "tools/render/RenderOptions.h"

#include "processor/PluginProcessor.h"
#include "common/StorageFiles.h"

#include <cmath>

namespace tessaline::render
{
namespace
{
// The words a switch accepts, for plain 1 (first list) and plain 0 (second list).
struct AcceptedWords
{
    juce::StringArray on, off;
    juce::String shownOn = "on", shownOff = "off";
};

AcceptedWords wordsFor (const ParameterSpec& spec)
{
    AcceptedWords words { { "on", "1", "true", "yes" }, { "off", "0", "false", "no" } };
    if (spec.textForm == TextForm::switchWords)
    {
        words.shownOn = juce::String (spec.words.on).toLowerCase();
        words.shownOff = juce::String (spec.words.off).toLowerCase();
    }
    words.on.addIfNotAlreadyThere (words.shownOn);
    words.off.addIfNotAlreadyThere (words.shownOff);
    return words;
}

/** A plain decimal number ("75", "-6", "3.5", ".5"): no hexadecimal, exponent,
    "inf" or "nan", which strtod would take. Anything after the number is left in
    rest (trimmed); without rest, nothing may follow. */
bool parseDecimal (const juce::String& text, double& value, juce::String* rest = nullptr)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const auto start = p;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p.isDigit())
    {
        ++p;
        ++digits;
    }
    if (*p == '.')
    {
        ++p;
        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return false;

    const auto number = juce::String (start, p);
    const auto after = juce::String (p).trim();
    if (rest != nullptr)
        *rest = after;
    else if (after.isNotEmpty())
        return false;

    value = number.getDoubleValue(); // locale-independent, unlike strtod
    return std::isfinite (value);
}

juce::String formatRange (const ParameterSpec& spec)
{
    return juce::String (spec.start, 0) + " .. " + juce::String (spec.end, 0);
}

/** The parameter with this ID (upper case, as the table spells it), if there is one. */
std::optional<ParameterIndex> findParameter (const juce::String& id)
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return (ParameterIndex) i;
    return std::nullopt;
}

/** A switch's value: one of its words, or for VINT (plain range 0 … 2, where "on"
    is 2) also the numbers 0, 1 and 2 as given. */
juce::String parseSwitchValue (const ParameterSpec& spec, ParameterIndex index, const juce::String& valueText, float& plain)
{
    const auto words = wordsFor (spec);
    const auto lower = valueText.toLowerCase();
    if (words.on.contains (lower) && ! (index == VINT && lower == "1"))
    {
        plain = spec.end;
        return {};
    }
    if (words.off.contains (lower))
    {
        plain = spec.start;
        return {};
    }
    double number = 0.0;
    if (index == VINT && parseDecimal (valueText, number) && (number == 0.0 || number == 1.0 || number == 2.0))
    {
        plain = (float) number;
        return {};
    }
    return juce::String ("invalid value \"") + valueText + "\" for " + spec.id + " (use "
           + words.shownOn + "/" + words.shownOff + (index == VINT ? ", or 0, 1, 2)" : ")");
}

/** A continuous parameter's value: a decimal number within its range, optionally
    followed by the parameter's own unit ("%", "dB"). */
juce::String parseNumberValue (const ParameterSpec& spec, const juce::String& valueText, float& plain)
{
    double number = 0.0;
    juce::String unit;
    const juce::String label (spec.label);
    if (! parseDecimal (valueText, number, &unit) || ! (unit.isEmpty() || (label.isNotEmpty() && unit.equalsIgnoreCase (label))))
        return juce::String ("invalid number \"") + valueText + "\" for " + spec.id + " (a decimal number"
               + (label.isEmpty() ? juce::String (")") : ", optionally followed by " + label + ")");
    if (number < spec.start || number > spec.end)
        return juce::String ("value ") + valueText + " out of range for " + spec.id + " (" + formatRange (spec)
               + (label.isEmpty() ? juce::String() : " " + label) + ")";
    plain = (float) number;
    return {};
}

juce::String parseBlockSize (const juce::String& value, int& blockSize)
{
    double n = 0;
    if (! parseDecimal (value, n) || n < 1 || n > 65536 || n != std::floor (n))
        return "block size must be a whole number from 1 to 65536";
    blockSize = (int) n;
    return {};
}

juce::String parseTempo (const juce::String& value, double& tempo)
{
    double bpm = 0;
    if (! parseDecimal (value, bpm) || bpm < 1.0 || bpm > 999.0)
        return "tempo must be a number of BPM from 1 to 999";
    tempo = bpm;
    return {};
}

/** A whole number small enough to pass through a double exactly. */
juce::String parseSeed (const juce::String& value, std::optional<juce::int64>& seed)
{
    double number = 0;
    if (! parseDecimal (value, number) || number != std::floor (number) || std::abs (number) > 9.0e15)
        return "seed must be a whole number";
    seed = (juce::int64) number;
    return {};
}

bool takesValue (const juce::String& option)
{
    return option == "--set" || option == "-s" || option == "--preset" || option == "--block-size" || option == "--tempo"
           || option == "--seed";
}

/** Applies the option at args[i], one that takesValue(), with the argument after it,
    and moves i onto that value. Returns the error text, or an empty string. */
juce::String applyValueOption (const juce::StringArray& args, int& i, Options& o)
{
    const auto option = args[i];
    if (i + 1 >= args.size())
        return option + " needs a value";
    const auto value = args[++i];

    if (option == "--set" || option == "-s")
    {
        ParameterIndex index {};
        float plain = 0.0f;
        auto error = parseSetting (value, index, plain);
        if (error.isEmpty())
            o.values.emplace_back (index, plain);
        return error;
    }
    if (option == "--preset")
    {
        o.presetPath = value;
        return {};
    }
    if (option == "--block-size")
        return parseBlockSize (value, o.blockSize);
    if (option == "--tempo")
        return parseTempo (value, o.tempo);
    return parseSeed (value, o.seed);
}

/** Resolves the preset path against the working folder and checks it names a
    Tessaline preset. A preset is read by the plug-in's own bounded reader, and only
    from a regular file: a FIFO would block the open, a device never ends. */
juce::String resolvePreset (juce::String& presetPath)
{
    const auto preset = juce::File::getCurrentWorkingDirectory().getChildFile (presetPath);
    if (! preset.exists())
        return "preset file not found: " + preset.getFullPathName();
    if (! isRegularFile (preset))
        return "the preset is not a regular file: " + preset.getFullPathName();
    const auto xml = parseStoredXmlFile (preset);
    if (xml == nullptr || xml->getTagName() != tessaline::StateDocument::tag) // case matters: hasTagName ignores it
        return "not a Tessaline preset: " + preset.getFullPathName();
    presetPath = preset.getFullPathName();
    return {};
}

/** Takes the input and output from the arguments that are not options, resolved
    against the working folder, and resolves the preset. */
juce::String resolveFiles (const juce::StringArray& positional, Options& o)
{
    if (positional.size() != 2)
        return positional.size() < 2 ? "an input and an output file are needed" : "too many file arguments";
    o.inputPath = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]).getFullPathName();
    o.outputPath = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]).getFullPathName();
    return o.presetPath.isEmpty() ? juce::String() : resolvePreset (o.presetPath);
}
} // namespace

juce::String parseSetting (const juce::String& text, ParameterIndex& index, float& plain)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim().toUpperCase();
    if (! text.containsChar ('=') || id.isEmpty())
        return "expected ID=VALUE, got \"" + text + "\"";
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();

    const auto found = findParameter (id);
    if (! found.has_value())
        return "unknown parameter ID \"" + id + "\" (see --list)";
    index = *found;
    const auto& spec = parameterTable[(size_t) index];
    return spec.isSwitch ? parseSwitchValue (spec, index, valueText, plain) : parseNumberValue (spec, valueText, plain);
}

ParseResult parseArguments (const juce::StringArray& args)
{
    ParseResult result;
    auto& o = result.options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        if (arg == "-h" || arg == "--help")
            o.showHelp = true;
        else if (arg == "--list")
            o.listParameters = true;
        else if (takesValue (arg))
        {
            result.error = applyValueOption (args, i, o);
            if (! result.error.isEmpty())
                return result;
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            result.error = "unknown option " + arg;
            return result;
        }
        else
            positional.add (arg);
    }

    if (! o.showHelp && ! o.listParameters)
        result.error = resolveFiles (positional, o);
    return result;
}

juce::String usage()
{
    return "Usage: tessaline-render [options] INPUT OUTPUT\n"
           "Renders INPUT (WAV or AIFF, mono or stereo) through Tessaline into OUTPUT (.wav, .aif, .aiff).\n"
           "\n"
           "  --set ID=VALUE     set a parameter in its shown units, e.g. --set CHINT=75 --set IGAIN=-6\n"
           "                     --set HQ=on --set VINT=2 (repeatable; applied after --preset)\n"
           "  --preset FILE      load a preset file (.svp) first\n"
           "  --block-size N     processing block size in samples (default 512)\n"
           "  --tempo BPM        tempo for SYNC (default 120)\n"
           "  --seed N           seed the dither for a reproducible render (default: random)\n"
           "  --list             list the parameters with their ranges and defaults\n"
           "  -h, --help         show this help";
}

juce::String parameterList()
{
    juce::String text;
    text << juce::String ("ID").paddedRight (' ', 9) << juce::String ("Name").paddedRight (' ', 18)
         << juce::String ("Range").paddedRight (' ', 28) << "Default\n";
    for (const auto& spec : parameterTable)
    {
        juce::String range, def;
        if (spec.isSwitch)
        {
            const auto words = wordsFor (spec);
            range = words.shownOn + " / " + words.shownOff;
            def = isSwitchOn (spec.defaultPlain) ? words.shownOn : words.shownOff;
            if (juce::String (spec.id) == "VINT")
            {
                range = "0, 1, 2 (on = 2, off = 0)";
                def = juce::String (spec.defaultPlain, 0);
            }
        }
        else
        {
            range = formatRange (spec) + (juce::String (spec.label).isEmpty() ? juce::String() : " " + juce::String (spec.label));
            def = juce::String (spec.defaultPlain, 0) + (juce::String (spec.label).isEmpty() ? juce::String() : " " + juce::String (spec.label));
        }
        text << juce::String (spec.id).paddedRight (' ', 9) << juce::String (spec.name).paddedRight (' ', 18)
             << range.paddedRight (' ', 28) << def << "\n";
    }
    return text;
}

} // namespace tessaline::render
