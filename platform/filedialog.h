#pragma once
// The program's file dialogs: Qt's own dialog, whatever the desktop, speaking the program's
// language (Japanese) throughout: its texts, the sizes and dates of its files in the
// program's locale even where the desktop names no language, its columns and side bar wide
// enough for what they show. An open dialog starts in a folder with an empty name box (a
// missing folder: in the nearest folder above it that exists); a save dialog may name the
// file it proposes after the folder ("…/顧客マスター"). Its kinds of file come from a filter
// as the windows write it, text and patterns in turn ("(*.gif;*.jpg)|*.gif;*.jpg|"): the
// kind's box shows each text once, as written.
//
// Prompt's file dialogs show it; tests look at it without showing it modally.
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

enum class FileDialogKind { Open, OpenMany, Save };

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& start,
                                            const QString& filter, FileDialogKind kind,
                                            bool confirmOverwrite = true);

// Shows the dialog modally; the chosen files, none when cancelled.
QStringList ChooseFiles(QFileDialog& dialog);
