#pragma once

#include <QString>

// A language the line view colours: word lists and delimiters. Every list holds its
// entries separated by line feeds.
struct LineViewLanguage
{
    QString keywords;
    QString words2;
    QString words3;
    QString stringDelimiters; // every character is a delimiter of its own
    QString commentStart;     // block comment start, empty for none
    QString commentEnd;       // block comment end
};
