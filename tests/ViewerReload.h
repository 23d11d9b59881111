// A tick of the viewer's timer, and the whole read it may hand to its worker.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "Main.h"
#include "Sandbox.h"

namespace fentest {

// Fails the test when the whole read is still under way after `budgetMs`.
inline void ReloadAndWait(TpMainfrm& form, DWORD budgetMs = 30000) {
  form.pTimer1Timer();
  const DWORD start = GetTickCount();
  while (form.Loading() && GetTickCount() - start < budgetMs) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
  Pump();
  EXPECT_FALSE(form.Loading()) << "the whole read of the log did not end within " << budgetMs << " ms";
}

}  // namespace fentest
