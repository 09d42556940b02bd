#pragma once
// The compose window's pickers (mail/composehooks.h) served by this folder's windows: its
// To, CC and BCC buttons open the mail address book, its signature button the signature
// window in its pick mode. The start of the program installs them.

void InstallMailPickers();
