#pragma once
// Values handed to the next mail compose window and the mail pickers.

struct MailState {
    int CustomerPickMode = 0; // 1 To, 2 CC, 3 BCC, 0 none
    int SignPickMode = 0;     // 1: the signature window picks for a compose window, 0: editing
};
