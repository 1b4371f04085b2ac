/*
 * Stamps a tick count and measures the time passed since.
 */
#include "media/manager/CAVBase.h"

#include "media/util/AVUtil.h"

void CAVBase::SetDeleteTime() { m_dwDeleteTime = AVGetTickCount(); }

// Unsigned subtraction survives the counter's wrap: 5 - 0xFFFFFFFB gives 10.
uint32_t CAVBase::GetDeleteTimeSpan() { return AVGetTickCount() - m_dwDeleteTime; }
