#pragma once
// Icon resource the programs carry for the message window.
#define IDI_FENMESSAGE 2
