#pragma once
// The direct-mail recipients that the label window and its recipient chooser share. They
// belong to the program, not to a window: the chooser fills DmChosen, the label window
// orders, shows and prints it, and the label window's closing empties both lists.

#include <QList>
#include <QString>

// One recipient of a label run, or one candidate of the chooser.
struct DmRecipient {
    enum class Source { Customer, Office, Partner };
    Source source = Source::Customer; // which table the record came from (with ID, its identity)
    qint32 Key = 0;
    qint32 FolderNo = 0;
    qint32 ID = 0;
    QString Post;
    QString Addr1;
    QString Addr2;
    QString Addr3;
    QString Corp;
    QString Name1;
    QString Name2;
    QString EMail;
};

struct LabelState {
    QList<DmRecipient> DmCandidates; // the chooser's listed candidates
    QList<DmRecipient> DmChosen;     // the chosen recipients, in label order once shown
    qint32 DmChosenCount() const { return qint32(DmChosen.size()); }
    void clear()
    {
        DmCandidates.clear();
        DmChosen.clear();
    }
};
