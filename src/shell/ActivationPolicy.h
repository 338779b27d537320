#pragma once

// Whether the application shows itself as an ordinary application (regular: listed among the
// running windows) or only in the tray (accessory).
enum class ActivationPolicy { regular, accessory };
