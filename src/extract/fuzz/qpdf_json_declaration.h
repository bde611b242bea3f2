// Declares qpdf's JSON class for clang builds, which cannot compile its header (see
// the extract CMakeLists); the PDF reader never uses JSON.
#pragma once

class JSON;
