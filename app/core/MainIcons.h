#pragma once
// The pictures of the main window's toolbar, drawn in code (40×40 logical pixels).

#include <QColor>
#include <QPixmap>

enum class CommandPicture { Setup, Sheet, Text, Exchange, Search, Help, Exit };

QPixmap commandPicture(CommandPicture kind, const QColor& color);
