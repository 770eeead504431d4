#pragma once
// The program's own services for the business areas (rights check, permission prompt, firm picker,
// the common end), installed at start-up.

void InstallAppServices();
