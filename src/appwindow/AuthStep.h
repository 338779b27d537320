#pragma once

// The step the sign-in flow shows. `transitioning` is the pause between two pages; `fadeOut` the
// end after a successful sign-up. Both show nothing but an empty space.
enum class AuthStep { welcome, email, persona, transitioning, fadeOut };
