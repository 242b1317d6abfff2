#pragma once
// The checkout the test executables were built from. Test executables live in <checkout>/out/build/tests,
// so the folder is found from the running executable's own path; keeping it out of the compile line
// lets checkouts on one machine share compiled test objects.
const char* TestSourceDir();
