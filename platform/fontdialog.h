#pragma once
// The program's font dialog: Qt's own, opening on the font asked for (where its first
// family is a name the desktop serves through another font, such as 「ＭＳ 明朝」, on the
// font that draws it), its styles named in Japanese and its sample showing Japanese letters.
// Prompt's font dialog shows it; tests look at it without showing it modally.
#include <QFont>

#include <memory>

class QFontDialog;
class QWidget;

std::unique_ptr<QFontDialog> MakeFontDialog(QWidget* parent, const QFont& initial);

// The font the dialog starts on for `initial`: its first family the desktop has, else the one
// that draws it; its size as asked.
QFont FontDialogStart(const QFont& initial);
