#pragma once

class QQuickWindow;

// BREVLO_RUNNER_SIGN_IN=<e-mail> with BREVLO_RUNNER_SIGN_IN_PASSWORD: signs that user in through the
// screens, typing as a person would, and prints "signed-in <screen>" once the sign-in screen has given
// way to the next one, or "sign-in-failed <message>" when it shows an error. For the start-up
// benchmark, which measures the idle dashboard of a signed-in user.
void installRunnerSignIn(QQuickWindow* view);
