#pragma once
// The page's pixel probe (web/pixel_probe.cpp; web/probe.js asks it).

// The framebuffer the probe draws into belonged to a context the browser
// took away: it is made again in the new one at the next probe.
void forgetProbeFramebuffer();
