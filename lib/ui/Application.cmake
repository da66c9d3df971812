# Application object and error handling: listed here by their owner.
