#pragma once

// What a toast reports; it picks the toast's symbol and colour.
enum class ToastKind { success = 0, warning = 1, error = 2, info = 3 };
