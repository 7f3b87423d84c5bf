#pragma once
// The equipment model: see equipment.cpp.
