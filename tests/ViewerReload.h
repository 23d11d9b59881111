// A tick of the viewer's timer, and the whole read it may hand to its worker.
#pragma once
#include <windows.h>

#include "Main.h"
#include "Sandbox.h"

namespace fentest {

inline void ReloadAndWait(TpMainfrm& form) {
  form.pTimer1Timer();
  for (int i = 0; i < 3000 && form.Loading(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  Pump();
}

}  // namespace fentest
