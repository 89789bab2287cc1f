/*
 * Turns the rows of a run into the text of a CSV or JSON sheet, which the caller writes to disk.
 * Both formats go through fieldsOf, which settles the names and order of the fields, so the two
 * differ only in how they put a field down. CSV prints a field's text whatever its kind, while
 * JSON uses the kind to choose between quotes, a bare number, true or false, and null.
 */
#include "Sheet.h"

#include <charconv>

#include "plugin/Parameters.h"

namespace quenmara::render
{
namespace
{
    // A field as the format writes it: text, or a number already in its final digits.
    struct Field
    {
        juce::String name;
        juce::String text;
        enum Kind { string, number, boolean, missing } kind;
    };

    // Locale-free: a sheet reads the same on every system.
    juce::String fixedDecimals (double value, int decimals)
    {
        // to_chars writes no closing null, so the length is passed on; 1.5 with 3 decimals becomes
        // 1.500.
        char buffer[64];
        const auto [end, problem] = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals);
        jassert (problem == std::errc());
        return juce::String (buffer, static_cast<size_t> (end - buffer));
    }

    Field level (const char* name, double decibelValue)
    {
        // JSON has no number for infinity: the missing kind makes it null there, while CSV shows
        // -inf.
        if (! std::isfinite (decibelValue))
            return { name, "-inf", Field::missing };
        return { name, fixedDecimals (decibelValue, 2), Field::number };
    }

    std::vector<Field> fieldsOf (const SheetRow& row)
    {
        std::vector<Field> fields {
            { "output", row.output, Field::string },
            { "input", row.input, Field::string },
            row.seed ? Field { "seed", juce::String (*row.seed), Field::number } : Field { "seed", {}, Field::missing },
        };

        for (const auto& parameter : row.parameters)
        {
            // Text in the remaining units goes into JSON without quotes, so it must be a bare
            // number with no unit symbol.
            const auto kind = parameter.unit == Unit::choice ? Field::string
                              : parameter.unit == Unit::onOff ? Field::boolean
                                                              : Field::number;
            fields.push_back ({ parameter.id, parameter.text, kind });
        }

        fields.push_back (level ("peak_dbfs", decibels (row.reading.peak)));
        fields.push_back (level ("loudness_lufs", row.reading.loudness));
        fields.push_back ({ "beyond_full_scale", juce::String (row.reading.beyondFullScale), Field::number });
        fields.push_back ({ "seconds", fixedDecimals (row.seconds, 3), Field::number });
        return fields;
    }

    // Stands in when there are no rows, so that a CSV sheet still gets its full header; only the
    // names are read, so the unit does not matter.
    SheetRow emptyRow()
    {
        SheetRow row;
        for (const auto* id : parameterIdsInOrder)
            row.parameters.push_back ({ id, {}, Unit::whole });
        return row;
    }

    // Quotes only where needed, doubling the quotes inside: a,"b" becomes "a,""b""".
    juce::String csvField (const juce::String& text)
    {
        if (! text.containsAnyOf (",\"\r\n"))
            return text;
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }

    juce::String jsonValue (const Field& field)
    {
        switch (field.kind)
        {
            case Field::string: return "\"" + juce::JSON::escapeString (field.text) + "\"";
            case Field::number: return field.text;
            case Field::boolean: return field.text == "on" ? "true" : "false";
            case Field::missing: break;
        }
        return "null";
    }

    juce::String csv (const std::vector<SheetRow>& rows)
    {
        // The header comes from the fields themselves, so it can never disagree with them.
        juce::StringArray header;
        // The names come from the first row alone, so every row must carry the same parameters in
        // the same order.
        for (const auto& field : fieldsOf (rows.empty() ? emptyRow() : rows.front()))
            header.add (field.name);

        juce::String text = header.joinIntoString (",") + "\n";
        for (const auto& row : rows)
        {
            juce::StringArray line;
            for (const auto& field : fieldsOf (row))
                line.add (csvField (field.text));
            text << line.joinIntoString (",") << "\n";
        }
        return text;
    }

    juce::String json (const std::vector<SheetRow>& rows)
    {
        juce::StringArray objects;
        for (const auto& row : rows)
        {
            juce::StringArray members;
            for (const auto& field : fieldsOf (row))
                members.add ("    \"" + field.name + "\": " + jsonValue (field));
            objects.add ("  {\n" + members.joinIntoString (",\n") + "\n  }");
        }
        // No rows give an empty array, its brackets on two lines with no blank line between.
        return "[\n" + objects.joinIntoString (",\n") + (objects.isEmpty() ? "]\n" : "\n]\n");
    }
} // namespace

std::optional<SheetFormat> sheetFormatFor (const juce::File& file)
{
    // hasFileExtension ignores case, so RUN.CSV counts too; makePlan refuses the run on an empty
    // result.
    if (file.hasFileExtension ("csv"))
        return SheetFormat::csv;
    if (file.hasFileExtension ("json"))
        return SheetFormat::json;
    return std::nullopt;
}

juce::String sheetText (const std::vector<SheetRow>& rows, SheetFormat format)
{
    return format == SheetFormat::csv ? csv (rows) : json (rows);
}
} // namespace quenmara::render
