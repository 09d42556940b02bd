#pragma once
// The application context: the program-wide state that windows share (the current project,
// the values handed between windows). Windows are given it at construction; nothing of it
// lives in loose globals.

#include "address/addressstate.h"
#include "customers/customerstate.h"
#include "labels/labelstate.h"
#include "mail/mailstate.h"
#include "masters/masterstate.h"
#include "options/optionstate.h"
#include "output/excelsession.h"
#include "project/projectstate.h"
#include "platform/appfolder.h"
#include "sheets/construction/noticestate.h"

#include <QString>

struct AppContext {
    QString appFolder() const { return AppFolder(); }

    ProjectState project;
    ExcelSession excel;
    CustomerState customers;
    MailState mail;
    OptionState options;
    MasterState masters;
    AddressPick address;
    LabelState labels;
    NoticeState notice;
};
