/*
 * Holds the single process-wide flag behind the modal guard classes.
 */
#include "app/frame/ModalActive.h"

namespace {
bool g_modalActive = false;
}

bool ModalActive() { return g_modalActive; }
void SetModalActive(bool value) { g_modalActive = value; }
