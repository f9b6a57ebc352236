#pragma once

#include "platform/ui/ScriptedPrompts.h"

#include <QStringList>

// The message boxes shown so far, each as "title|style|text".
inline QStringList shownMessages(const ui::ScriptedPrompts &prompts)
{
    QStringList out;
    for (const ui::ScriptedPrompts::Shown &s : prompts.shown())
        if (s.kind == QLatin1String("message"))
            out << s.title + QLatin1Char('|') + QString::number(s.style) + QLatin1Char('|') + s.text;
    return out;
}
