#pragma once

// A range of the line view, lines and columns from 0, start first.
struct LineViewRange
{
    int startLine = 0;
    int startColumn = 0;
    int endLine = 0;
    int endColumn = 0;

    bool operator==(const LineViewRange &) const = default;
};
