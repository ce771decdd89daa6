#pragma once

// Waits the given milliseconds on a monotonic clock while window events keep running.
void WaitLettingEventsRun(int milliseconds);
