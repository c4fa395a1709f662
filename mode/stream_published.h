// Declarations of the stream-library forwarders.
#pragma once
