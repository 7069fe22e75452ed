::cafe::café – naïve
::eur::5 €
