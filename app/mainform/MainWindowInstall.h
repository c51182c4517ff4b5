// Installs the main window into start-up; the program calls it before the entry point.
#pragma once

void installMainForm();
