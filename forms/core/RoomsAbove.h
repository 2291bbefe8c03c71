// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rooms above the core join the application as it starts: the core
// includes none of them. Defined where the rooms meet (forms/RoomsAbove.cpp),
// as the classes a layout may name are (forms/ComponentClasses.cpp).

class TApplication;

// Called once by the application object, as soon as the toolkit runs.
void JoinRoomsAbove(TApplication& application);
