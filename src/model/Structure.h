#pragma once

// The client-side copy of the trade server's data: accounts with their positions, orders and sums,
// filters, groups, brokers, hedge tools, deals, deposits and the model symbols, held by one TData.
// The umbrella header of the module: one header per concern, all included here.

#include "model/Structure_Accounts.h"
#include "model/Structure_Data.h"
#include "model/Structure_Deals.h"
#include "model/Structure_Filters.h"
#include "model/Structure_Groups.h"
#include "model/Structure_Lists.h"
#include "model/Structure_Numbers.h"
#include "model/Structure_Orders.h"
#include "model/Structure_Symbols.h"
#include "model/Structure_Types.h"
