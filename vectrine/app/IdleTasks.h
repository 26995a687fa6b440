// The application's queue of idle tasks.
#pragma once

#include <windef.h>

#include <deque>
#include <functional>

class CIdleWorker;
using CIdleTaskQueue = std::deque<CIdleWorker*>;

// How long one idle pass may run tasks.
constexpr DWORD kIdleTaskBudgetMs = 100;

// Runs tasks from the front of the queue until it is empty or the budget is
// spent (checked after each task, so one long task may overrun it). The tick
// source is GetTickCount unless one is given. Answers whether tasks remain.
bool RunIdleTasks(CIdleTaskQueue& queue, const std::function<DWORD()>& tickCount = {});
// Empties the queue without running anything, deleting the workers that
// ask for it.
void ClearIdleTasks(CIdleTaskQueue& queue);
